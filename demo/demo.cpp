// Placeholder until the demo lands.
#include "vq/vq.h"
int main(int argc, char** argv) {
    vq::runtime_init(argc, argv);
    vq::end_program(0);
}
