// Two typed bindings generated at build time, as a user's project generates
// them, in one program: each reads its own sample.

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "ConfigBinding.h"
#include "OrdersBinding.h"

namespace {

// REQUIRED and TYPES of tessaform_generate reach the binding, where one
// sample alone makes no field required.
static_assert(std::is_same_v<decltype(config::Config::name), std::string>);
static_assert(std::is_same_v<decltype(config::Config::version), std::string>);

TEST(TypedGenerateTest, TwoBindingsLiveInOneProgram) {
  const config::Config settings = config::Read(TESSAFORM_CONFIG_SAMPLE);
  EXPECT_EQ(settings.name, "Tessaform demo");
  EXPECT_EQ(settings.version, "1.0");  // a string by TYPES, though it reads as a number
  ASSERT_TRUE(settings.items);
  ASSERT_EQ(settings.items->item.size(), 2u);
  EXPECT_EQ(settings.items->item[1].id, std::optional<std::int64_t>(2));
  EXPECT_EQ(settings.items->item[1].label, std::optional<std::string>("Second item"));

  const orders::Orders orders = orders::Read(TESSAFORM_ORDERS_SAMPLE);
  ASSERT_EQ(orders.order.size(), 2u);
  EXPECT_EQ(orders.order[0].customer, std::optional<std::string>("Ann"));
  EXPECT_EQ(orders::ReadString(orders::WriteString(orders)), orders);
}

}  // namespace
