#include "settings/fset.h"
