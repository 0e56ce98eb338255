#include "declaration/status_texts.h"

#include <map>
#include <memory>

#include "core/decimal.h"
#include "store/work_areas.h"
#include "store/workarea.h"

namespace dodu::declaration {

std::function<std::string(int code)> StatusDescriptions(store::WorkAreas& areas) {
  auto texts = std::make_shared<std::map<int, std::string>>();
  if (store::WorkArea* st = areas.Get(store::kStatusArea)) {
    Result<uint32_t> count = st->table().RefreshCount();
    for (uint32_t i = 1; count.ok() && i <= *count; ++i) {
      Result<store::Record> r = st->table().Read(store::RecNo{i});
      if (!r.ok() || r->deleted()) continue;
      std::string d = r->GetText("DESCRICAO").value_or("");
      d.resize(13, ' ');
      const Result<core::Decimal> code = r->GetNumber("COD");
      texts->emplace(code.ok() ? static_cast<int>(code->ToScaled(0)) : 0, d);
    }
  }
  return [texts](int code) {
    auto it = texts->find(code);
    return it == texts->end() ? std::string(13, ' ') : it->second;
  };
}

}  // namespace dodu::declaration
