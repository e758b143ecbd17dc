#pragma once
#include <gtest/gtest.h>

#include <string>

// Names a test parameterised by its link: "Tcp" or "Rtu". For any enum with members Tcp and Rtu,
// and for the engine tests' bool (true: over TCP).
struct LinkName {
    template <typename Link> std::string operator()(const ::testing::TestParamInfo<Link>& info) const
    {
        return Of(info.param);
    }
    template <typename Link> static std::string Of(Link link) { return link == Link::Tcp ? "Tcp" : "Rtu"; }
    static std::string Of(bool overTcp) { return overTcp ? "Tcp" : "Rtu"; }
};
