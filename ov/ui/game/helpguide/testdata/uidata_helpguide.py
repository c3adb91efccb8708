"""The help guide's UI data for gen_uidata.py: stand-in wording of its
title, search button, list titles, group headers, fixed pages and the
entries' texts (a mission's name with its kind, a profession's skills).

helpguide_files() returns (forms, texts, art, cells) as uidata_autotourn.py
does; the guide lays itself out and has no art of its own.
"""

TEXTS = {
    69097: 'Help guide',
    70138: 'Search',
    69096: 'Getting started',
    70163: 'What you deal with',
    69095: 'Quests',
    70159: 'Guilds',
    70160: 'Recent places',
    70161: 'Recent skills',
    70162: 'My character',
    # The fixed pages.
    69093: 'Home page',
    69091: 'Guides',
    70158: 'The wiki',
    69090: 'Fan sites',
    91435: 'News',
    # Entries: a place with its kind, a profession's skills.
    70139: '%str1% (%str2%)',
    70140: 'challenge', 70141: 'challenge outpost', 70142: 'arena', 70143: 'mission', 70144: 'mission outpost',
    70145: 'explorable area', 70146: 'battle', 70147: 'guild hall', 70148: 'quest area', 70149: 'town',
    70150: 'competitive mission', 70151: 'competitive outpost', 70152: 'city', 70153: 'elite area',
    70154: 'elite outpost', 70155: 'hub', 71286: 'dungeon', 77604: 'marketplace',
    70157: '%str1% skills',
}


def helpguide_files():
    return [], TEXTS, [], {}
