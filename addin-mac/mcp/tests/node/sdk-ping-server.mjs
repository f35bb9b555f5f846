// A minimal stdio MCP server built with the SDK, the yardstick for the ping
// round-trip benchmark.
import { McpServer } from "@modelcontextprotocol/sdk/server/mcp.js";
import { StdioServerTransport } from "@modelcontextprotocol/sdk/server/stdio.js";

const server = new McpServer({ name: "sdk-yardstick", version: "1.0.0" });
await server.connect(new StdioServerTransport());
