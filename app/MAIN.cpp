#include "app/MAIN.h"
