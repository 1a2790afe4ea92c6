#include "protocol/method_table.hpp"

int main() { return 0; }
