#pragma once
#include <gtest/gtest.h>

#include <string>

// Names a test parameterised by its link: "Tcp", "Rtu", and where the enum has them "RtuOverTcp"
// and "DeviceServer". For any enum with members Tcp and Rtu, and for the engine tests' bool
// (true: over TCP).
struct LinkName {
    template <typename Link> std::string operator()(const ::testing::TestParamInfo<Link>& info) const
    {
        return Of(info.param);
    }
    template <typename Link> static std::string Of(Link link)
    {
        if constexpr (requires { Link::RtuOverTcp; }) {
            if (link == Link::RtuOverTcp)
                return "RtuOverTcp";
        }
        if constexpr (requires { Link::DeviceServer; }) {
            if (link == Link::DeviceServer)
                return "DeviceServer";
        }
        return link == Link::Tcp ? "Tcp" : "Rtu";
    }
    static std::string Of(bool overTcp) { return overTcp ? "Tcp" : "Rtu"; }
};
