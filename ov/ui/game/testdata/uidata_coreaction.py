"""The damage monitor's UI data for gen_uidata.py: stand-in wording of its
title and a row's repeat count.

coreaction_files() returns (texts,): texts {id: wording}.
"""

TEXTS = {
    51742: 'Damage Monitor',
    55319: 'x%num1%',
}


def coreaction_files():
    return (TEXTS,)
