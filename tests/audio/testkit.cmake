# What the audio tests and the clip-gap benchmark share: generated clips, a
# temp dir, the clip locator, and (via pulse_fixture.cmake) a private
# PulseAudio server. Guarded so that either directory may include it first.
include(${CMAKE_CURRENT_LIST_DIR}/../e2e/pulse_fixture.cmake)
if(NOT TARGET zuno_audio_testkit)
  add_library(zuno_audio_testkit STATIC
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/signals.cpp
    ${CMAKE_CURRENT_LIST_DIR}/fixtures/clip_writer.cpp
    ${CMAKE_CURRENT_LIST_DIR}/clip_locator.cpp
  )
  target_include_directories(zuno_audio_testkit PUBLIC ${CMAKE_CURRENT_LIST_DIR})
  target_link_libraries(zuno_audio_testkit PUBLIC zuno_audio zuno_pulse_fixture PkgConfig::SNDFILE)
endif()
