#include "support/stru3.h"
