#!/usr/bin/env python3
# Writes the expected Media Center program file of the installer test
# (instwalk_test.cpp) as a C string literal: mcl_expected.inc.
import os

def esc(v):
    return v.replace('&', '&amp;').replace('<', '&lt;').replace('>', '&gt;').replace('"', '&quot;')

def attr(indent, key, sep, value, after=''):
    return indent + key + sep + '"' + value + '"' + after + '\r\n'

def mcl(title, run, name):
    lines = ['<application\r\n',
             attr('\t', 'Title', ' = ', esc(title)),
             attr('\t', 'ID', ' = ', ''),
             attr('\t', 'Run', ' = ', esc(run)),
             attr('\t', 'BGColor', ' = ', 'RGB(0,0,0)', ' '),
             attr('\t', 'Name', ' = ', esc(name)),
             attr('\t', 'CompanyName', ' = ', 'Tarnwick'),
             attr('\t', 'StartImage', ' = ', esc(name) + '.jpg', ' '),
             attr('\t', 'ThumbnailImage', ' = ', esc(name) + '.jpg', ' '),
             attr('\t', 'SharedViewport', ' = ', ''),
             attr('\t', 'NowPlayingDirective', ' = ', ''),
             '>\r\n',
             '    <capabilitiesRequired\r\n',
             attr('        ', 'directX', '=', 'True'),
             attr('        ', 'audio', '=', 'False'),
             attr('        ', 'video', '=', 'False'),
             attr('        ', 'intensiveRendering', '=', 'True'),
             attr('        ', 'console', '=', 'False'),
             '    />\r\n',
             '</application>\r\n']
    assert len(lines) == 20
    return ''.join(lines)

text = mcl('Orvanta & <Friends>', 'C:\\Games\\"Ov"\\Orvanta.lnk', 'Orvanta & <Friends>')
lit = ''.join('\\x%02x' % b for b in text.encode('latin-1'))
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'mcl_expected.inc')
with open(out, 'w') as f:
    f.write('// Written by gen_mcl.py.\n"%s"\n' % lit)
