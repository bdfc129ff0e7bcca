// zelvane-bake: the content groups. Each writes its files under veriDir
// (the folder named veri/), deterministically, and returns false with a
// one-line message on stderr when it cannot.
#pragma once

#include <string>

bool BakePictures(const std::string& veriDir);
bool BakeModels(const std::string& veriDir);
bool BakeMusic(const std::string& veriDir);
