#include <iostream>
#include <vector>

#include "integer_maker.h"

using namespace std;

int main() {
  const vector<double> nums{1.0, 2.33};
  const double multiplier = integer_maker(nums);
  cout << multiplier << endl;
  return 0;
}
