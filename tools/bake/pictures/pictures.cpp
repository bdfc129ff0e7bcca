// (stub until this content group lands)
#include "bake.h"

bool BakePictures(const std::string&) { return true; }
