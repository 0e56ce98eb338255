#include "darf/darf_run.h"

#include "darf/darf_texts.h"
#include "tax/calendar.h"

namespace dodu::darf {

Result<std::vector<Darf>> SlipsOf(const Darf& set, const DarfSources& src,
                                  std::span<const tax::SelicRow> selic, const Date& today,
                                  bool batch) {
  const core::Variables* v = src.vars;
  std::string debit = v && v->Has("DEBITAUT") && v->Type("DEBITAUT") == core::ValueType::kText
                          ? v->Text("DEBITAUT")
                          : "";
  debit.erase(debit.find_last_not_of(' ') + 1);
  const Date delivery = v && v->Has("DENTREGA") && v->Type("DENTREGA") == core::ValueType::kDate
                            ? v->DateOf("DENTREGA")
                            : Date();
  std::vector<Darf> slips;
  for (int number = set.first; number <= set.last; ++number) {
    if (batch && SkippedByAutomaticDebit(set.kind, number, debit, delivery, today)) continue;
    Darf darf = set;
    darf.number = number;
    if (!BusImpo(darf, src, Mode::kSilent).found) continue;
    // The dates typed on the screen belong to the slip shown there: the lookup
    // would put back the due date of the month and print another slip than
    // the one confirmed.
    if (number == set.number) {
      if (set.due_edited) {
        darf.due = set.due;
        darf.first_business_day = tax::ProxDia(set.due);
      }
      if (set.first_day_edited) {
        darf.first_business_day = set.first_business_day;
        darf.first_day_edited = true;
      }
    }
    DODU_RETURN_IF_ERROR(CalcJu(darf, selic, today));
    Preenche(darf, src);
    slips.push_back(std::move(darf));
  }
  return slips;
}

}  // namespace dodu::darf
