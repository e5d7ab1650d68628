// Base error numbers: the process-wide zoerrno and its texts.
#include "zo.h"

int zoerrno = 0;
