// Capital gains of a taxpayer written into the data folder's tables 07 and 08
// as the gain screen leaves them (the six gains of tests/gains/gains_fixture.h).
#ifndef DODU_TESTS_DECLARATION_GAINS_TESTUTIL_H_
#define DODU_TESTS_DECLARATION_GAINS_TESTUTIL_H_

#include <gtest/gtest.h>

#include <string>

#include "../gains/gains_fixture.h"
#include "declaration/testutil.h"
#include "declaration/gain_records.h"

namespace dodu::declaration::testing {

// A blank record of the table in area `n`, numbers 0 and logicals false as the
// program writes them, with `CPF`.
inline store::Record ZeroRecord(store::WorkArea& a, const std::string& cpf) {
  store::Record r = a.table().BlankRecord();
  for (const store::FieldSlot& f : r.layout().slots()) {
    if (f.spec.type == store::FieldType::kNumeric) (void)r.PutNumber(f.spec.name, core::Decimal());
    if (f.spec.type == store::FieldType::kLogical) (void)r.PutLogical(f.spec.name, false);
  }
  (void)r.PutText("CPF", cpf);
  return r;
}

// Appends the gains and cost rows of `six` to tables 07 and 08 of the data
// folder of `ctx` for `cpf`.
inline void PutGains(store::OpenerContext& ctx, store::WorkAreas& areas, const std::string& cpf,
                     const gains::testing::SixGains& six) {
  D_ASSERT_OK(store::ABERTURA(ctx, areas, 7, true));
  store::WorkArea* a = areas.Get(store::WorkAreaId::OfTable(7));
  ASSERT_NE(a, nullptr);
  for (gains::Gain g : six.gains) {
    g.cpfalien = cpf;
    store::Record r = ZeroRecord(*a, cpf);
    D_ASSERT_OK(PutGain(r, g));
    ASSERT_TRUE(a->table().Append(r).ok());
  }
  areas.Close(store::WorkAreaId::OfTable(7));
  D_ASSERT_OK(store::ABERTURA(ctx, areas, 8, true));
  a = areas.Get(store::WorkAreaId::OfTable(8));
  ASSERT_NE(a, nullptr);
  for (const gains::CostRow& c : six.costs) {
    store::Record r = ZeroRecord(*a, cpf);
    D_ASSERT_OK(PutCostRow(r, c));
    ASSERT_TRUE(a->table().Append(r).ok());
  }
  areas.Close(store::WorkAreaId::OfTable(8));
}

inline void PutGains(SessionStation& s, const std::string& cpf,
                     const gains::testing::SixGains& six) {
  PutGains(s.ctx, s.areas, cpf, six);
}

}  // namespace dodu::declaration::testing

#endif  // DODU_TESTS_DECLARATION_GAINS_TESTUTIL_H_
