// The demo program.
#include "demo.h"

int main(int argc, char** argv) { demo::newton_demo(argc, argv); }
