#include "shell/show.h"

int main(int argc, char** argv) { return ShowMain(argc, argv); }
