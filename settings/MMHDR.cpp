#include "settings/MMHDR.h"
