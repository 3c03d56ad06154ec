#include "app/ABOUT.h"
