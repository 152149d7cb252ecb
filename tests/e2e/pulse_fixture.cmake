# A private PulseAudio server with a null sink whose monitor can be recorded.
# Included by every test or benchmark directory that needs it; the guard
# makes the target once, whichever comes first.
if(NOT TARGET zuno_pulse_fixture)
  find_package(Threads REQUIRED)
  add_library(zuno_pulse_fixture STATIC ${CMAKE_CURRENT_LIST_DIR}/pulse_fixture.cpp)
  target_include_directories(zuno_pulse_fixture PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(zuno_pulse_fixture PUBLIC PkgConfig::PULSE Threads::Threads)
endif()
