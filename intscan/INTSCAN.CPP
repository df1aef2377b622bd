// intscan: builds the index of the interrupt list.
#include "PLATFORM/PROCESS.H"
#include "SCAN.H"

int main(int, char **argv) { return IntScanMain(ProcessOwnPath(argv[0])); }
