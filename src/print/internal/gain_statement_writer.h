// Private to the gains report: the statement being printed (the memory copy of
// the gain, its cost rows, the running row) and its sections, shared by
// gain_statement.cc (title, asset, sale, questions, buyers, the report's
// entry points) and gain_statement_figures.cc (the computation, the tax, the
// rate bands, the instalments, the consolidation).
#ifndef DODU_PRINT_INTERNAL_GAIN_STATEMENT_WRITER_H_
#define DODU_PRINT_INTERNAL_GAIN_STATEMENT_WRITER_H_

#include <string>
#include <vector>

#include "core/variables.h"
#include "gains/gain.h"
#include "gains/statement_figures.h"
#include "print/declaration_data.h"
#include "print/gain_statement.h"
#include "print/print_output.h"

namespace dodu::print::gain_statement {

using core::Decimal;

inline constexpr int kPageRows = 60;       // TESTA_QUEBRA's page
inline constexpr int kCostListLastRow = 57;  // the cost breakdown's own break
inline constexpr char kAmountMask[] = "@Ez 999,999,999.99";

// CABEC_GAN's tables.
enum Heading {
  kNoHeading = 0,
  kCostBreakdown = 1,
  kReductions = 2,
  kShareMovements = 3,
  kInstalments = 4,
  kInstalmentsAbroad = 5,
};

class Statement {
 public:
  Statement(PrintOutput& out, const DeclarationData& d, const core::VariableMap& row,
            const GainStatementOptions& o);

  gains::Gain g;                      // the memory copy the statement reads
  std::vector<gains::CostRow> costs;  // the gain's cost rows, in table order
  gains::StatementFigures figures;    // the gains library's figures of the statement
  const core::VariableMap& record;    // the record, for the fields a gain does not keep
  const GainStatementOptions& options;

  // NQMOED of an asset abroad: 2 bought with both currencies, 1 only with
  // foreign currency, 0 otherwise.
  int Nqmoed() const;
  // CPORBR: the part of the cost paid in national currency, % (2 decimals).
  Decimal Cporbr() const;
  // LEHTORNA: an exchange with a cash difference.
  bool Exchange() const;
  // A participation of kind 1 (shares).
  bool Shares() const;
  // The declaration's EXTERIOR "S": a taxpayer resident abroad (no reinvestment).
  bool ResidentAbroad() const;

  // Positioned writing on the running row (QLIN).
  void Say(int col, const std::string& text);
  void Amount(int col, const Decimal& v, const char* mask = kAmountMask);
  void Next() { ++row_; }
  void Line(int col, const std::string& text) {
    Say(col, text);
    Next();
  }
  // A label at column 1 with its amount at `value_col`.
  void Labelled(const std::string& label, const Decimal& v, int value_col);
  void Rule() { Line(0, options.lin_div1); }
  int row() const { return row_; }

  // IMP_TITULO: the title block at the running row.
  void Title();
  // CABEC_GAN(heading).
  void Head(Heading heading);
  // TESTA_QUEBRA(heading, kind, force, rows).
  void Check(Heading heading, bool force, int rows);
  // The separator, a new page, the title block and `heading`.
  void Break(Heading heading);

 private:
  PrintOutput& out_;
  const DeclarationData& d_;
  int row_ = 0;
};

// a / b, 0 when b is 0.
Decimal Ratio(const Decimal& a, const Decimal& b, int places,
              core::Rounding mode = core::Rounding::kHalfAwayFromZero);
Decimal AtLeastZero(const Decimal& v);
// A month or gain number in two digits.
std::string Two(int n);

// The sections of gain_statement_figures.cc, in print order.
void Computation(Statement& s);  // step 7 (and the real-estate computation)
void CashSale(Statement& s);     // step 9
void Bands(Statement& s);        // step 10
void VENDA_PRAZO(Statement& s);
void CONSOLIDA(Statement& s);

}  // namespace dodu::print::gain_statement

#endif  // DODU_PRINT_INTERNAL_GAIN_STATEMENT_WRITER_H_
