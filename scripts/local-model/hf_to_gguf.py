#!/usr/bin/env python3
"""Writes a GGUF file for llama.cpp from a Llama-architecture model in Hugging Face form
(config.json, tokenizer.json, tokenizer_config.json, model.safetensors).

Made for the small instruct model the tests serve, so that setting up needs only the `gguf`
package (which llama-cpp-python already brings) and numpy: llama.cpp's own converter would pull
in torch and transformers, several gigabytes, to do the same few steps. Only what that model uses
is handled (a GPT-2 style BPE tokenizer, bf16/f16/f32 weights, tied or separate output); anything
else is refused with a clear message rather than written wrong.

Usage: hf_to_gguf.py MODEL_DIR OUT.gguf
"""
import json
import struct
import sys
from pathlib import Path

import gguf
import numpy as np


def fail(message: str) -> None:
    print(f"hf_to_gguf: {message}", file=sys.stderr)
    sys.exit(1)


def read_safetensors(path: Path) -> dict[str, np.ndarray]:
    """The tensors of a safetensors file as float32 arrays (memory-mapped, converted on use)."""
    with open(path, "rb") as f:
        (header_len,) = struct.unpack("<Q", f.read(8))
        header = json.loads(f.read(header_len))
    data = np.memmap(path, dtype=np.uint8, mode="r", offset=8 + header_len)
    tensors = {}
    for name, meta in header.items():
        if name == "__metadata__":
            continue
        begin, end = meta["data_offsets"]
        raw = data[begin:end]
        dtype = meta["dtype"]
        if dtype == "BF16":
            # bfloat16 is the top half of a float32.
            values = (raw.view(np.uint16).astype(np.uint32) << 16).view(np.float32)
        elif dtype == "F16":
            values = raw.view(np.float16).astype(np.float32)
        elif dtype == "F32":
            values = raw.view(np.float32)
        else:
            fail(f"tensor {name} has type {dtype}, which this converter does not read")
        tensors[name] = values.reshape(meta["shape"])
    return tensors


def unrotate(weights: np.ndarray, n_head: int) -> np.ndarray:
    """Hugging Face stores the query and key projections for rotating halves; llama.cpp rotates
    neighbouring pairs, so each head's rows are interleaved."""
    return (
        weights.reshape(n_head, 2, weights.shape[0] // n_head // 2, *weights.shape[1:])
        .swapaxes(1, 2)
        .reshape(weights.shape)
    )


def main() -> None:
    if len(sys.argv) != 3:
        fail("usage: hf_to_gguf.py MODEL_DIR OUT.gguf")
    src, out = Path(sys.argv[1]), Path(sys.argv[2])
    config = json.loads((src / "config.json").read_text())
    if config.get("architectures") != ["LlamaForCausalLM"]:
        fail(f"only LlamaForCausalLM models are converted, not {config.get('architectures')}")
    if config.get("rope_scaling"):
        fail("rope scaling is not converted")

    n_head = config["num_attention_heads"]
    n_kv = config.get("num_key_value_heads", n_head)
    n_layer = config["num_hidden_layers"]
    hidden = config["hidden_size"]

    writer = gguf.GGUFWriter(out, gguf.MODEL_ARCH_NAMES[gguf.MODEL_ARCH.LLAMA])
    writer.add_name(src.name)
    writer.add_context_length(config["max_position_embeddings"])
    writer.add_embedding_length(hidden)
    writer.add_block_count(n_layer)
    writer.add_feed_forward_length(config["intermediate_size"])
    writer.add_head_count(n_head)
    writer.add_head_count_kv(n_kv)
    writer.add_rope_dimension_count(hidden // n_head)
    writer.add_rope_freq_base(float(config.get("rope_theta", 10000.0)))
    writer.add_layer_norm_rms_eps(float(config["rms_norm_eps"]))
    writer.add_vocab_size(config["vocab_size"])
    writer.add_file_type(gguf.LlamaFileType.MOSTLY_F16)

    # The tokenizer: GPT-2 style byte-level BPE, its merges, and the added tokens marked so that
    # llama.cpp reads the chat template's markers as one token each.
    tok = json.loads((src / "tokenizer.json").read_text())
    model = tok["model"]
    if model["type"] != "BPE" or tok["decoder"]["type"] != "ByteLevel":
        fail("only byte-level BPE tokenizers are converted")
    vocab_size = config["vocab_size"]
    tokens = [f"[PAD{i}]" for i in range(vocab_size)]
    types = [gguf.TokenType.UNUSED] * vocab_size
    for text, i in model["vocab"].items():
        tokens[i], types[i] = text, gguf.TokenType.NORMAL
    for added in tok.get("added_tokens", []):
        i = added["id"]
        tokens[i] = added["content"]
        types[i] = gguf.TokenType.CONTROL if added.get("special") else gguf.TokenType.USER_DEFINED
    writer.add_tokenizer_model("gpt2")
    writer.add_tokenizer_pre("smollm")
    writer.add_token_list(tokens)
    writer.add_token_types(types)
    special = gguf.SpecialVocab(src, load_merges=True, n_vocab=vocab_size)
    special.add_to_gguf(writer, quiet=True)

    names = gguf.get_tensor_name_map(gguf.MODEL_ARCH.LLAMA, n_layer)
    for name, values in read_safetensors(src / "model.safetensors").items():
        if name.endswith(".rotary_emb.inv_freq"):
            continue
        if name.endswith("q_proj.weight"):
            values = unrotate(values, n_head)
        elif name.endswith("k_proj.weight"):
            values = unrotate(values, n_kv)
        target = names.get_name(name, try_suffixes=(".weight", ".bias"))
        if target is None:
            fail(f"no llama.cpp name for tensor {name}")
        # Norms stay float32, as llama.cpp expects; matrices are stored as float16.
        values = values.astype(np.float32 if values.ndim == 1 else np.float16)
        writer.add_tensor(target, values)

    writer.write_header_to_file()
    writer.write_kv_data_to_file()
    writer.write_tensors_to_file()
    writer.close()


if __name__ == "__main__":
    main()
