// (stub until this content group lands)
#include "bake.h"

bool BakeModels(const std::string&) { return true; }
