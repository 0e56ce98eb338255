/*
 * Reads the status table once into a shared map from code to description, and returns a lookup
 * that keeps that map alive.
 */
#include "declaration/status_texts.h"

#include <map>
#include <memory>

#include "core/decimal.h"
#include "store/record_values.h"
#include "store/work_areas.h"
#include "store/workarea.h"

namespace dodu::declaration {

std::function<std::string(int code)> StatusDescriptions(store::WorkAreas& areas) {
  auto texts = std::make_shared<std::map<int, std::string>>();
  if (store::WorkArea* st = areas.Get(store::kStatusArea)) {
    store::ForEachReadable(st->table(), [&](store::RecNo, const store::Record& r) {
      std::string d = r.GetText("DESCRICAO").value_or("");
      // Every description is padded or cut to exactly 13 characters, the same width as the blanks
      // returned for an unknown code.
      d.resize(13, ' ');
      const Result<core::Decimal> code = r.GetNumber("COD");
      // A code that cannot be read is filed under 0. Emplace keeps the first record of a repeated
      // code.
      texts->emplace(code.ok() ? static_cast<int>(code->ToScaled(0)) : 0, d);
      return true;
    });
  }
  return [texts](int code) {
    auto it = texts->find(code);
    return it == texts->end() ? std::string(13, ' ') : it->second;
  };
}

}  // namespace dodu::declaration
