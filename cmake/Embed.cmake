# tessik_embed_file(<target> <symbol> <file>): links the bytes of <file> into <target>
# as the read-only symbol <symbol> (followed by one NUL byte, so text can be read as a
# C string), with <symbol>_size holding the byte count without that NUL. The bytes go
# through the assembler's .incbin: no array initialiser, and a changed file only
# re-assembles one small object.
function(tessik_embed_file target symbol file)
  set(asm "${TESSIK_GENERATED}/${target}_${symbol}.S")
  file(WRITE "${asm}.in" "\
    .section .rodata.${symbol},\"a\"
    .global ${symbol}
    .type ${symbol}, @object
    .balign 16
${symbol}:
    .incbin \"${file}\"
${symbol}_end:
    .byte 0
    .size ${symbol}, . - ${symbol}
    .global ${symbol}_size
    .type ${symbol}_size, @object
    .balign 8
${symbol}_size:
    .quad ${symbol}_end - ${symbol}
    .size ${symbol}_size, 8
    .section .note.GNU-stack,\"\",@progbits
")
  configure_file("${asm}.in" "${asm}" COPYONLY)
  set_source_files_properties("${asm}" PROPERTIES OBJECT_DEPENDS "${file}" GENERATED TRUE)
  target_sources(${target} PRIVATE "${asm}")
endfunction()
