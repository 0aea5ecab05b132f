#include <iostream>

int main() {
  std::cout << "vantrel\n";
  return 0;
}
