#include "support/NewCtrls.h"
