#include "ov/download/dnpictures.h"

#include "ov/download/dnpictures.inc"
