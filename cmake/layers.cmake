# The layer order of ARCHITECTURE.md, checked when the project is configured: every target of a
# layer links only targets of layers below it. Together with PRIVATE include directories (a
# target sees the headers of what it links, nothing else) a wrong-way include cannot build.
#
# Rank of each layer's targets; a target may link only targets of a lower rank. The server and
# the VISA library share a rank, so that neither can link the other.
set(rx_layer_ranks
  rxcommon=0
  rxrpc=1 rxsim=1
  rxsimsystem=2
  visa=3 rxsimserver=3
  rx_visa_api=4 rx4160-sim=4 rxvisa_testing=4
  kprx4160_objects=5 rxui=5
  kprx4160_32=6 kprx4160_bounded_reads=6
  kprx4160_demo=7 rxpanel_core=7 rx4160=7
  rxpanel_32=8)

function(rx_check_layers)
  foreach(entry IN LISTS rx_layer_ranks)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 name)
    list(GET pair 1 rank)
    set(rank_of_${name} ${rank})
  endforeach()
  foreach(entry IN LISTS rx_layer_ranks)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 target)
    if(NOT TARGET ${target})
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    set(links "")
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${target} LINK_LIBRARIES)
    endif()
    get_target_property(interface_links ${target} INTERFACE_LINK_LIBRARIES)
    foreach(dependency IN LISTS links interface_links)
      if(DEFINED rank_of_${dependency} AND
         NOT rank_of_${dependency} LESS rank_of_${target})
        message(FATAL_ERROR "Layer order: ${target} (layer ${rank_of_${target}}) must not link "
                            "${dependency} (layer ${rank_of_${dependency}}); see ARCHITECTURE.md")
      endif()
    endforeach()
  endforeach()
endfunction()
