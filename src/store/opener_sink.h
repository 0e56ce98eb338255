// An opener context that tells the operator through another sink: for an open
// whose refusal the caller tells in its own words (the opener's box would say
// the same thing a second time).
#ifndef DODU_STORE_OPENER_SINK_H_
#define DODU_STORE_OPENER_SINK_H_

#include "platform/message_sink.h"
#include "store/opener_context.h"

namespace dodu::store {

// The same station state (folders, names, alias, flag, the ways to ask) with
// its messages going to `sink`, which must outlive the copy.
OpenerContext WithSink(const OpenerContext& ctx, platform::MessageSink& sink);

}  // namespace dodu::store

#endif  // DODU_STORE_OPENER_SINK_H_
