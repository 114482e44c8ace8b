// Two typed bindings generated at build time, as a user's project generates
// them, in one program: each reads its own sample.

#include <gtest/gtest.h>

#include "ConfigBinding.h"
#include "OrdersBinding.h"

namespace {

TEST(TypedGenerateTest, TwoBindingsLiveInOneProgram) {
  const config::Config settings = config::Read(TESSAFORM_CONFIG_SAMPLE);
  EXPECT_EQ(settings.name, "Tessaform demo");
  EXPECT_EQ(settings.version, 1.0);  // a number, which keeps its spelling
  EXPECT_NE(config::WriteString(settings).find("<version>1.0</version>"), std::string::npos);
  ASSERT_EQ(settings.items.item.size(), 2u);
  EXPECT_EQ(settings.items.item[1].id, 2);
  EXPECT_EQ(settings.items.item[1].label, "Second item");

  const orders::Orders orders = orders::Read(TESSAFORM_ORDERS_SAMPLE);
  ASSERT_EQ(orders.order.size(), 2u);
  EXPECT_EQ(orders.order[0].customer, "Ann");
  EXPECT_EQ(orders::ReadString(orders::WriteString(orders)), orders);
}

}  // namespace
