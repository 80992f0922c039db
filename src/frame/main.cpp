/*
 * Passes the arguments to blokfall_main and returns its exit status unchanged.
 */
#include "frame/frame.h"

int main(int argc, char** argv)
{
    return blokfall_main(argc, argv);
}
