#include "ov/ui/testing/uitest.h"
