// Kestrane: looks after an Orange Livebox router from a computer on the home network.
#include "StartUp.h"

int main(int argc, char** argv)
{
    return StartUp::_Main(argc, argv);
}
