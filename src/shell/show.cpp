#include "shell/show.h"
int ShowMain(int, char**) { return 0; }
