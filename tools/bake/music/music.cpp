// (stub until this content group lands)
#include "bake.h"

bool BakeMusic(const std::string&) { return true; }
