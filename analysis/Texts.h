#pragma once
// The fixed texts of the analysis and the save command (texts::kAnalyzing,
// texts::kYearMark, ...), as CP932 bytes. They are written readable in
// texts/Texts.txt, with every other fixed text of the system.
#include "texts/Cp932Texts.h"
