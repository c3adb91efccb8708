// The constant tables' services of start-up in the program.
#include "ov/const/const.h"
#include "ov/main/main.h"

void MainProductConstProcs(MainProcs* procs) {
  procs->txtEmbGet = ConstTxtEmbGet;
  procs->securedTextBits = ConstTextGetStringBits;
}
