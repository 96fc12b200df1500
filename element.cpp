#include "element.h"

#include <cmath>
#include <iostream>
#include <limits>

using namespace std;

// The one table built before main: it is filled here at start-up, in list
// order, and destroyed at normal exit.
const map<string, double> Element::weights = {
    {"H", 1.008},   {"He", 4.0026}, {"Li", 6.94},   {"Be", 9.0122}, {"B", 10.81},   {"C", 12.011},
    {"N", 14.007},  {"O", 15.999},  {"F", 18.998},  {"Ne", 20.18},  {"Na", 22.99},  {"Mg", 24.305},
    {"Al", 26.982}, {"Si", 28.085}, {"P", 30.974},  {"S", 32.06},   {"Cl", 35.45},  {"K", 39.098},
    {"Ar", 39.948}, {"Ca", 40.08},  {"Sc", 44.956}, {"Ti", 47.867}, {"V", 50.942},  {"Cr", 51.996},
    {"Mn", 54.94},  {"Fe", 55.85},  {"Ni", 58.693}, {"Co", 58.933}, {"Cu", 63.546}, {"Zn", 65.38},
    {"Ga", 69.723}, {"Ge", 72.63},  {"As", 74.922}, {"Se", 78.96},  {"Br", 79.904}, {"Kr", 83.798},
    {"Rb", 85.468}, {"Sr", 87.62},  {"Y", 88.906},  {"Zr", 91.224}, {"Nb", 92.906}, {"Mo", 95.95},
    {"Tc", 98.0},   {"Ru", 101.07}, {"Rh", 102.91}, {"Pd", 106.42}, {"Ag", 107.87}, {"Cd", 112.41},
    {"In", 114.82}, {"Sn", 118.71}, {"Sb", 121.76}, {"Te", 127.6},  {"I", 126.9},   {"Xe", 131.29},
    {"Cs", 132.91}, {"Ba", 137.33}, {"La", 138.91}, {"Ce", 140.12}, {"Pr", 140.91}, {"Nd", 144.24},
    {"Pm", 145.0},  {"Sm", 150.36}, {"Eu", 152.0},  {"Gd", 157.25}, {"Tb", 158.93}, {"Dy", 162.5},
    {"Ho", 164.93}, {"Er", 167.26}, {"Tm", 168.93}, {"Yb", 173.04}, {"Lu", 175.0},  {"Hf", 178.49},
    {"Ta", 180.95}, {"W", 183.84},  {"Re", 186.21}, {"Os", 190.23}, {"Ir", 192.22}, {"Pt", 195.08},
    {"Au", 196.97}, {"Hg", 200.59}, {"Tl", 204.38}, {"Pb", 207.2},  {"Bi", 208.98}, {"Th", 232.04},
    {"Pa", 231.04}, {"U", 238.03},  {"Np", 237.0},  {"Pu", 244.0},  {"Am", 243.0},  {"Cm", 247.0},
    {"Bk", 247.0},  {"Cf", 251.0},  {"Es", 252.0},  {"Fm", 257.0},  {"Md", 258.0},  {"No", 259.0},
    {"Lr", 262.0},  {"Rf", 267.0},  {"Db", 270.0},  {"Sg", 271.0},  {"Bh", 270.0},  {"Hs", 277.0},
    {"Mt", 276.0},  {"Ds", 281.0},  {"Rg", 280.0},  {"Cn", 285.0},  {"Nh", 284.0},  {"Fl", 289.0},
    {"Mc", 288.0},  {"Lv", 293.0},  {"Ts", 294.0},  {"Og", 294.0},
};

string Element::find_empirical(map<string, double> elms) {
  map<string, double> moles;
  // The divisor is the smallest amount that is a number, however large:
  // starting from infinity rather than a fixed cap means a composition of many
  // moles of everything still divides by its own minimum.
  double lowest = numeric_limits<double>::infinity();

  // Every lookup happens here, before the first line, so an unknown symbol
  // leaves no partial output.
  for (const auto& [symbol, share] : elms) {
    const double mole = share / getWeight(symbol);
    if (mole < lowest) lowest = mole;
    moles.emplace(symbol, mole);
  }

  for (auto& [symbol, amount] : moles) {
    amount = amount / lowest;
    // Rounded up, not to nearest, and on the double: a ratio just above 2.5
    // becomes 2.51.
    const double rounded = ceil(amount * 100.0) / 100.0;
    cout << "Element " << symbol << " has this many moles: " << rounded << endl;
  }
  return "";
}
