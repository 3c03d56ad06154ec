#pragma once
// String utilities: lead-byte test, blank trims, quoted fields and lists,
// and a hand-written reader of one INI value.
