#include "settings/WEBMAIL.h"
