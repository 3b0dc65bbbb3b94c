// The demo program.
#include "demo/demo.h"

int main(int argc, char** argv) { demo::newton_demo(argc, argv); }
