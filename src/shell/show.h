#pragma once
int ShowMain(int argc, char** argv);
