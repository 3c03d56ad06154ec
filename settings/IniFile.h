#pragma once
// The INI accessor of the settings file.
