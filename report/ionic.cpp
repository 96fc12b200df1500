// The view of an ionic equation.
#include <string>
#include <string_view>

#include <stoichiometry/ionic.h>
#include <stoichiometry/record.h>
#include <stoichiometry/report.h>

#include "ask.h"

namespace stoich::report {

Answer<IonicView> ionic(std::string_view equation, bool predict, WeightTable weights) {
  return ask<IonicView>(Place{Field::equation}, [&] {
    const IonicEquation e =
        predict ? predict_precipitation(equation, weights) : ionic_equation(equation, weights);
    IonicView v;
    v.equation = Cell::text(e.molecular.text);
    v.complete = Cell::text(e.complete_text);
    v.net =
        e.net.empty() ? Cell::null("none: every species is a spectator") : Cell::text(e.net_text);
    v.spectators = e.spectators;
    v.predicted = e.predicted;
    v.predict = predict;
    v.precipitates = e.precipitates;
    return v;
  });
}

Record IonicView::record() const {
  Record r;
  r.add("equation", equation);
  r.add("complete_ionic", complete);
  r.add("net_ionic", net);
  r.add_texts("spectators", spectators);
  r.add_texts("predicted_states", predicted);
  if (predict) {
    r.add_texts("precipitates", precipitates);
    r.add("precipitate", Cell::boolean(!precipitates.empty(), precipitates.empty() ? "no" : "yes"));
  }
  return r;
}

}  // namespace stoich::report
