#include "engine/event/event.h"

const int32_t s_sizeof[EVENT_IDS] = {
    4,   // 0 activate
    4,   // 1 update
    4,   // 2 frame
    12,  // 3 char
    -1,  // 4 start
    4,   // 5 cursor
    0,   // 6 quit
    16,  // 7 frame mismatch
    0,   // 8 device lost
    0,   // 9 device reset
    4,  4,           // 10, 11 reserved
    28,              // 12 reserved
    8,  8,           // 13, 14 reserved
    -1,  // 15 input-method candidates changed
    0,   // 16 candidates closed
    -1,  // 17 candidates opened
    12,  // 18 input-method character
    12,  // 19 input-method state
    -1,  // 20 reading string
    0,   // 21 reading string closed
    12,  // 22 selection
    -1,  // 23 composition
    4,   // 24 reserved
    12,  // 25 key down
    12,  // 26 key up
    0,   // 27 focus lost
    24,  // 28 mouse-look move
    24,  // 29 mouse down
    0,   // 30 mouse leave
    24,  // 31 mouse move
    24,  // 32 mouse up
    24,  // 33 mouse wheel
    8,   // 34 window move
    -1,  // 35 application record
    0,   // 36 focus gained
    8,   // 37 size
    0,   // 38 reserved
    8,   // 39 timer
    4,   // 40 signal
    8,   // 41 frame sample
};
