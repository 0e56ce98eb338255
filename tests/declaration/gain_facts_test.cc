// The declaration facts the gain screen's checks read.
#include <gtest/gtest.h>

#include <string>

#include "core/variables.h"
#include "declaration/gain_records.h"

namespace dodu::declaration {
namespace {

// The facts left the estate's date out: in a final estate declaration every
// sale date was refused with "Preencha a " and an empty reason, whatever the
// estate data held. The date and its reason follow the estate's sharing.
TEST(GainFactsTest, FinalEstateCarriesTheSharingsDate) {
  struct Row {
    const char* over;      // INDSOBRE and INDSFIM
    const char* judicial;  // DECJUDI (or DECJUDI2 with an over-sharing)
    int day;               // of the date expected, in March 2019
    const char* reason;
  };
  for (const Row& r : {Row{"N", "S", 1, "Data trânsito em julgado da partilha"},
                       Row{"N", "N", 2, "Data da Lavratura da partilha no Cartório"},
                       Row{"S", "S", 3, "Data trânsito em julgado da Sobrepartilha"},
                       Row{"S", "N", 4, "Data da Lavratura da Sobrepartilha no Cartório"}}) {
    core::VariableMap v;
    v.Declare("DECFINAL", std::string("S"));
    v.Declare("INDSOBRE", std::string(r.over));
    v.Declare("INDSFIM", std::string(r.over));
    v.Declare("DECJUDI", std::string(r.judicial));
    v.Declare("DECJUDI2", std::string(r.judicial));
    v.Declare("DATADECIS", *core::Date::FromYmd(2019, 3, 1));
    v.Declare("DATALAVRA", *core::Date::FromYmd(2019, 3, 2));
    v.Declare("DATADECIS2", *core::Date::FromYmd(2019, 3, 3));
    v.Declare("DATALAVRA2", *core::Date::FromYmd(2019, 3, 4));
    const gains::DeclarationFacts f = FactsOf(v);
    EXPECT_TRUE(f.final_estate);
    EXPECT_EQ(f.data_espo, *core::Date::FromYmd(2019, 3, r.day)) << r.reason;
    EXPECT_EQ(f.estate_reason, r.reason);
  }
}

}  // namespace
}  // namespace dodu::declaration
