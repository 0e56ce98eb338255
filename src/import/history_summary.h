// The summary of a transmitted declaration that the history of earlier years
// (table 80) keeps: who, which exercise, which model and its totals. The file
// is read and checked whole by the declaration reader (declaration_file.h)
// before anything is taken from it, so a damaged file gives no summary at all.
//
// The model is told by the records present: record 18 carries the totals of
// the simplified model, record 20 those of the complete one (a complete
// declaration has records 19 and 20 and no 17 or 18).
#ifndef DODU_IMPORT_HISTORY_SUMMARY_H_
#define DODU_IMPORT_HISTORY_SUMMARY_H_

#include <string>
#include <string_view>

#include "core/decimal.h"
#include "platform/status.h"

namespace dodu::import {

struct HistorySummary {
  std::string cpf;        // header 22-32
  std::string anobase;    // header 9-12, as written ("2020")
  std::string nomecontr;  // header 40-92
  std::string completa;   // header 121: "S" complete model, "N" simplified
  int resultad = 0;       // header 122: 2 a refund, another positive value a tax to pay
  core::Decimal totrtrib, totrisen, totrtrie, totpagto;  // header totals
  core::Decimal abatimen, basecalc, totimpos;            // the model's record
  core::Decimal bensana, bensbase, divana, divbase;
  core::Decimal aliqefet;  // percent, two decimals; 0 for exercises up to 2017
  core::Decimal valirpf;   // the tax to pay; a refund negative
};

// Reads the summary of declaration file `file_name` (its bytes). Errors are
// the reader's: kCorrupt naming the file, the line and the record for a
// truncated or damaged file, kInvalid for one of another layout; a file with
// neither record 18 nor record 20 is kCorrupt too.
Result<HistorySummary> ReadHistorySummary(std::string_view file_name, std::string_view bytes);

}  // namespace dodu::import

#endif  // DODU_IMPORT_HISTORY_SUMMARY_H_
