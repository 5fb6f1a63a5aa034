#include "cmd/root.h"

int main(int argc, char** argv) { return Execute(argc, argv); }
