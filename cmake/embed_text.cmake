# embed_text(<target> <symbol> <file>): makes the text of <file> available to <target> as
# `inline constexpr std::string_view <symbol>` in the generated header "<symbol>.hpp", so
# scripts and pages stay ordinary files in the tree.
function(embed_text target symbol file)
  set(input "${CMAKE_CURRENT_SOURCE_DIR}/${file}")
  set(output_dir "${CMAKE_CURRENT_BINARY_DIR}/embedded")
  set(output "${output_dir}/${symbol}.hpp")
  add_custom_command(
    OUTPUT "${output}"
    COMMAND "${CMAKE_COMMAND}" -DINPUT=${input} -DOUTPUT=${output} -DSYMBOL=${symbol}
            -P "${PROJECT_SOURCE_DIR}/cmake/embed_text_generate.cmake"
    DEPENDS "${input}" "${PROJECT_SOURCE_DIR}/cmake/embed_text_generate.cmake"
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE "${output}")
  target_include_directories(${target} PRIVATE "${output_dir}")
endfunction()
